// Materials of the sky dome, of the planets of the sky presets
// (worlds/sky.xml) and of the sky's lens flares.
material "default_sky": SkyDome
{
	description "The sky dome"
}

material "default_sun": SkyDomePlanet
{
	description "The sun of the sky presets"
}

material "sky/moon": SkyDomePlanet
{
	description "The moon of the sky presets"
	mode 1
}

material "sky/lensflares": SkyDomeLensFlare
{
	description "Lens flares and god rays of the sun"
	EnableGodRays true
	GodRaysTexture "system"
	FlareTexture1 "system"
	Distance1 1
	FlareTexture2 "system"
	Distance2 0.4
	Radius2 0.3
	FlareTexture3 "system"
	Distance3 -0.6
	Radius3 0.5
}
