// The in-process game driver of the play tests, built into this program too
// for the race soak.
#include "../play/gamedriver.cpp"
