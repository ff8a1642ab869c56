// Materials of the sky dome and of the planets of the sky presets
// (worlds/sky.xml).
material "default_sky": SkyDome
{
	description "The sky dome"
}

material "default_sun"
{
	description "The sun of the sky presets"
}

material "sky/moon"
{
	description "The moon of the sky presets"
}
