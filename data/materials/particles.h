// Materials of the particle effects: one for each kind of particle batch.
material "materials/particles/spray": ParticleSprite
{
	description "Spray billboards"
}

material "materials/particles/droplet": ParticlePoint
{
	description "Droplet point sprites"
}

material "materials/particles/streak": ParticleStreak
{
	description "Spray streaks"
}
