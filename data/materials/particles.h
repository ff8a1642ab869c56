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

// The bullets' streaks: camera-facing strips, seen from both sides, unlit.
material "streak_b": Null
{
	description "Bullet streaks"
	sort translucent
	cull none
	passmask nolight
}
