// Materials of the strategic map's meshes: the grid, the telemetry rings
// and range masks, the island links, the path and radar lines and the
// selection rings, which the meshes ask for as 2D vertex-processed
// materials (the generic 2D class), and the sea's model (a 3D generic one).
material "gui/strategic/gridline": Generic2D
{
	description "Major lines of the map grid"
}

material "gui/strategic/gridlinefine": Generic2D
{
	description "Fine lines of the map grid"
}

material "gui/strategic/island_circle": Generic2D
{
	description "Ring of an island"
}

material "gui/strategic/island_circle_select": Generic2D
{
	description "Ring of the selected island"
}

material "gui/strategic/island_maxcircle": Generic2D
{
	description "Outer ring of an island"
}

material "gui/strategic/island_maxcircle_select": Generic2D
{
	description "Outer ring of the selected island"
}

material "gui/strategic/islandlink": Generic2D
{
	description "Line between two linked islands"
}

material "gui/strategic/carr_telemetry": Generic2D
{
	description "Ring of a carrier"
}

material "gui/strategic/carr_telemetry_out": Generic2D
{
	description "Outer ring of a carrier"
}

material "gui/strategic/carr_telemetry_range": Generic2D
{
	description "Range mask of a carrier"
}

material "gui/strategic/carrier_select": Generic2D
{
	description "Ring of the selected carrier"
}

material "gui/strategic/unit_select": Generic2D
{
	description "Ring of the selected unit"
}

material "gui/strategic/pathline": Generic2D
{
	description "Path of a unit"
}

material "gui/strategic/radarline": Generic2D
{
	description "Radar line of a carrier"
}

material "gui/strategic/sea": GenericVertexlit
{
	description "The sea under the map"
}
