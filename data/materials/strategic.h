// Materials of the strategic map's grid.
material "gui/strategic/gridline": GenericVertexlit
{
	description "The strategic map's major grid lines"
}

material "gui/strategic/gridlinefine": GenericVertexlit
{
	description "The strategic map's fine grid lines"
}
