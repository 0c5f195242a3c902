#include <stdio.h>
int main(void)
{
    int i, s = 0;
    for (i = 1; i <= 10; i++)
/**********found**********/
        s += ___1___;
    printf("%d\n", s);
    return 0;
}
