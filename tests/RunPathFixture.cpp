// A program built with the run path ":/nonexistent:", whose empty entries are the folder it is
// started in: what the run-path tests must recognise as the fault.

#include <cstdio>

int main() {
    std::puts("started");
    return 0;
}
