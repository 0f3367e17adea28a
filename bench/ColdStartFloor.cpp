// The floor under the program's cold start: a process that loads the same libraries as the program
// (linked alike, with every shared library kept) and exits at once.
int main() {
    return 0;
}
