// The root entity class of the game's worlds: every entity event has its
// method, in the order of the event bits (bit 0 touch ... bit 26 tick); a
// class overrides the ones it handles.
class _entity
{
    string _name;
    int EOnTouch(_entity other, int extra) { return 0;
    }
    int EOnBit1(_entity other, int extra) { return 0;
    }
    int EOnBit2(_entity other, int extra) { return 0;
    }
    int EOnInit(_entity other, int extra) { return 0;
    }
    int EOnExtra(_entity other, int extra) { return 0;
    }
    int EOnNotVisible(_entity other, int extra) { return 0;
    }
    int EOnFrame(_entity other, int extra) { return 0;
    }
    int EOnVisible(_entity other, int extra) { return 0;
    }
    int EOnPostFrame(_entity other, int extra) { return 0;
    }
    int EOnWorldProcess(_entity other, int extra) { return 0;
    }
    int EOnFlashlight(_entity other, int extra) { return 0;
    }
    int EOnBit11(_entity other, int extra) { return 0;
    }
    int EOnBit12(_entity other, int extra) { return 0;
    }
    int EOnBit13(_entity other, int extra) { return 0;
    }
    int EOnAnimEnd(_entity other, int extra) { return 0;
    }
    int EOnBit15(_entity other, int extra) { return 0;
    }
    int EOnAnimBlend(_entity other, int extra) { return 0;
    }
    int EOnBit17(_entity other, int extra) { return 0;
    }
    int EOnBit18(_entity other, int extra) { return 0;
    }
    int EOnSoundEnd(_entity other, int extra) { return 0;
    }
    int EOnBit20(_entity other, int extra) { return 0;
    }
    int EOnBit21(_entity other, int extra) { return 0;
    }
    int EOnBit22(_entity other, int extra) { return 0;
    }
    int EOnBit23(_entity other, int extra) { return 0;
    }
    int EOnBit24(_entity other, int extra) { return 0;
    }
    int EOnBit25(_entity other, int extra) { return 0;
    }
    int EOnTick(_entity other, int extra) { return 0;
    }
}
