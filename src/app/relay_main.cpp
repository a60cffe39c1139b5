// kestrune-relay: the room service.
int main() { return 0; }
