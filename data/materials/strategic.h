// Materials of the strategic map's meshes: the grid, the telemetry rings
// and range masks, the island links, the path and radar lines and the
// selection rings. They draw in the ambient pass with the generic shader
// set and cast or receive no shadow.
material "gui/strategic/gridline": GenericVertexlit
{
	description "Major lines of the map grid"
}

material "gui/strategic/gridlinefine": GenericVertexlit
{
	description "Fine lines of the map grid"
}

material "gui/strategic/island_circle": GenericVertexlit
{
	description "Ring of an island"
}

material "gui/strategic/island_circle_select": GenericVertexlit
{
	description "Ring of the selected island"
}

material "gui/strategic/island_maxcircle": GenericVertexlit
{
	description "Outer ring of an island"
}

material "gui/strategic/island_maxcircle_select": GenericVertexlit
{
	description "Outer ring of the selected island"
}

material "gui/strategic/islandlink": GenericVertexlit
{
	description "Line between two linked islands"
}

material "gui/strategic/carr_telemetry": GenericVertexlit
{
	description "Ring of a carrier"
}

material "gui/strategic/carr_telemetry_out": GenericVertexlit
{
	description "Outer ring of a carrier"
}

material "gui/strategic/carr_telemetry_range": GenericVertexlit
{
	description "Range mask of a carrier"
}

material "gui/strategic/carrier_select": GenericVertexlit
{
	description "Ring of the selected carrier"
}

material "gui/strategic/unit_select": GenericVertexlit
{
	description "Ring of the selected unit"
}

material "gui/strategic/pathline": GenericVertexlit
{
	description "Path of a unit"
}

material "gui/strategic/radarline": GenericVertexlit
{
	description "Radar line of a carrier"
}

material "gui/strategic/sea": GenericVertexlit
{
	description "The sea under the map"
}
