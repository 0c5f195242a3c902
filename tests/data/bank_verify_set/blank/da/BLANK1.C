#include <stdio.h>
int main(void)
{
    int i, s = 0;
    for (i = 1; i <= 10; i++)
/**********found**********/
        s += i;
    printf("%d\n", s);
    return 0;
}
