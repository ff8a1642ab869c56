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
