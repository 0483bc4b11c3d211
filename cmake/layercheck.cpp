// A program that does nothing: the build links one game library into it
// whole, with only the libraries that one declares, so a call from a lower
// layer into a higher one shows as an undefined symbol.
int main()
{
    return 0;
}
