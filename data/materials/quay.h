// Materials of the quay world.
material "materials/quay/paint": GenericVertexlit
{
	description "Painted boxes"
	castshadow true
	receiveshadow true
}
