// Constants from literals and from constants declared before them.
const int LIMIT = 5;
const float RATE = 2.5;
const string TITLE = "Varnhold";
const vector ORIGIN = "1 2 3";
const int COPY = LIMIT;
const int TABLE[4] = {1, LIMIT, -3,
                      0x10};
const float SCALE[3] = {LIMIT, 0.5, RATE};
const string NAMES[2] = {"a", TITLE};
const vector CORNERS[2] = {"0 0 1", ORIGIN};
