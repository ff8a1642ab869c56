// Materials of the sprites on the screen that a session loads at its start
// (data/sprites/raindrops/): one for each family of sprites.
material "materials/raindrops/drop": Sprite
{
	description "Rain drops on the screen"
}

material "materials/raindrops/frost": Sprite
{
	description "Frost patches on the screen"
}

material "materials/raindrops/dust": Sprite
{
	description "Dust patches on the screen"
}

material "materials/raindrops/frostedge": Sprite
{
	description "Frost along the screen's corners"
}

material "materials/raindrops/dustedge": Sprite
{
	description "Dust along the screen's corners"
}

material "materials/raindrops/broken_window": Sprite
{
	description "Cracks of a broken window"
}
