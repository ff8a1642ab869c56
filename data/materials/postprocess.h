// Post-process presets of the game's cameras: ambient occlusion, depth of
// field, rain, smart gamma and film grain, one material of each effect's
// class.
material "postprocess/ssao": SSAOEffect
{
	description "Ambient occlusion"
}

material "postprocess/depthoffield": DepthOfFieldEffect
{
	description "Depth of field"
}

material "postprocess/rain": RainEffect2
{
	description "Rain"
}

material "postprocess/smartgamma": SmartGammaEffect
{
	description "Tone mapping and the final image"
}

material "postprocess/filmgrainPC": FilmGrainEffect
{
	description "Film grain"
}
