// Linked with the whole of one room of the Linux backend and only the rooms below it: a
// room that calls up into another fails to link here.
int main() {
  return 0;
}
