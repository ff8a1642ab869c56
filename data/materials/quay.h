// Materials of the quay world.
material "materials/quay/paint": GenericVertexlit
{
	description "Painted boxes"
	castshadow true
	receiveshadow true
}

material "materials/quay/sea": OceanMat
{
	description "The sea around the quay"
}

material "materials/quay/wake": OceanMatDecal
{
	description "Wakes on the quay's sea"
}

material "materials/quay/lamp": Sprite
{
	description "The glow of the quay's lamp"
}
