// Materials of the crew's models.
material "materials/crew/body": GenericSkinned
{
	description "A sailor's clothes"
	castshadow true
	receiveshadow true
}

material "material/soldier": GenericSkinned
{
	description "A soldier's uniform"
	castshadow true
	receiveshadow true
}
