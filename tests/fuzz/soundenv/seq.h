{
env
