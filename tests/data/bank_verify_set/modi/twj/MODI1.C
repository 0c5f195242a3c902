#include <stdio.h>
int main(void)
{
    int i, p = 1;
    for (i = 1; i <= 5; i++)
/**********found**********/
        p = p + i;
    printf("%d\n", p);
    return 0;
}
