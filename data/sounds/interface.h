// The sounds of the menus and the heads-up display.
sound "ui_click"
{
    "ui/click"
    type undefined
    volume 0.8
}

sound "ui_alert"
{
    "ui/alert_a"
    "ui/alert_b"
    type undefined
    cycle true
}

// The time warp's countdown and its ramps.
sound "timewarp_beep"
{
    "sounds/parts/crate_burst"
    type undefined
    volume 0.5
}

sound "timewarp_on"
{
    "sounds/parts/crate_burst"
    type undefined
}

sound "timewarp_off"
{
    "sounds/parts/crate_burst"
    type undefined
}
