// Linked the MinGW way by default (with the C++ runtime as DLLs), so that the
// import check can be seen to refuse libstdc++-6.dll.
#include <iostream>
#include <string>

int main(int argc, char**) {
    std::string text(static_cast<std::string::size_type>(argc), '*');
    std::cout << text << '\n';
    return 0;
}
