// Linked with -z lazy, the one executable bind_now_test.cpp must find bound lazily.
int main() {}
