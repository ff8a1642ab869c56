// The game's main script: the entity classes its worlds create, the start
// function "main" (0 lets the start go on), and the functions the program
// calls at start and every frame.
float materialTime;
int guiReady;
// A position written here moves the camera entity there once.
vector setpos;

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

class World extends _entity
{
}

class Crate extends _entity
{
    int weight;
}

class Achievements
{
    int earned;
}

Achievements achievements;

int main(string commandLine)
{
    return 0;
}

void InitGUI()
{
    guiReady = 1;
}

Achievements InitAchievements()
{
    achievements = new Achievements;
    return achievements;
}

void UpdateMaterialVariables(float timeSlice)
{
    materialTime = materialTime + timeSlice;
}
