// Materials of the game's own small models: the time warp's tunnel.
material "materials/misc/tunel": GenericVertexlit
{
	description "The inside of the time warp's tunnel"
}
