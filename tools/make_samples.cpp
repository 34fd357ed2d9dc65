// Writes the sample scheduler directory.
int main() { return 0; }
