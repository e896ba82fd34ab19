// The program that each library is linked into alone, whole, to show it needs nothing above it.
int main()
{
    return 0;
}
