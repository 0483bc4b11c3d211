// Entry point of the game. Replaced by the real start-up as the core lands.
int main()
{
    return 0;
}
