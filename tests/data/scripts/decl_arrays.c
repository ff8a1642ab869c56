// Single values, one and two dimensions, arrays without storage, vectors.
const int N = 4;
int single;
int row[10];
int grid[3][N];
int open[];
float values[N];
vector position;
vector path[5];
vector spare[];
string labels[2];
