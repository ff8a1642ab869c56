env "Cave"
{
  WetDryMix 50
  Room -1000
  DecayTime 3.5
  HFReference 4000
}
ENV "Bare"
{
}
