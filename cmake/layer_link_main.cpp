// The program of the layer link checks (src/CMakeLists.txt): it calls nothing;
// what matters is that every object of one layer links with only the layers
// below it.
int main() { return 0; }
