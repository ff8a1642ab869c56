// Materials of the terrain layers: the shoal world's and the quay's grass field.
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

// The quay's grass field: two plant materials, each grown by a layer.
material "plants/quay_grass": Grass
{
	diffusemap "worlds/quay/quayfield_grass.dds"
	description "Short grass"
	plants 1
}

material "plants/quay_reeds": Grass
{
	diffusemap "worlds/quay/quayfield_reeds.dds"
	description "Reeds"
	plants 1
}

material "terrain/meadow": TerrainMaterial
{
	diffusemap "worlds/quay/quayfield_grass.dds"
	description "Meadow"
	plantmat "plants/quay_grass"
}

material "terrain/reeds": TerrainMaterial
{
	diffusemap "worlds/quay/quayfield_reeds.dds"
	description "Reed bed"
	plantmat "plants/quay_reeds"
}
