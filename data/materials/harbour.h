// Materials of the harbour world.
material "materials/harbour/water": Null
{
	description "Harbour water"
	sort translucent
	sortbias 2
	cull none
	passmask nolight
	surfparm nonsolid
	tcmod shift 0.25 0
	tcmod rotate 5 0.5 0.5
	qer_editorimage "textures/harbour/water.tga"
}

material "materials/harbour/pier"
{
	castshadow true
	receiveshadow true
	distance 4096
	surfparm dust
}
