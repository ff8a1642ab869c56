// Materials of the shoal world's terrain layers.
material "terrain/default_material"
{
	description "Bare ground"
}

material "terrain/sand"
{
	description "Sand"
	surfparm dust
}

material "terrain/rock"
{
	description "Rock"
}
