#include <stdio.h>
int main(void)
{
    int i, p = 1;
/**********found**********/
    for (i = 0; i <= 5; i++)
        p = p * i;
    printf("%d\n", p);
    return 0;
}
