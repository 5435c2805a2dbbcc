// lhall — the Lanternhall door menu.
int main() { return 0; }
