#include <stdio.h>
/**********found**********/
#define SQ(x) x * x

/* 每调用一次，返回数列3600/((k+1)*(k+1))的下一项，k依次取1、2、3…… */
int next(void)
{
/**********found**********/
    int k = 0;
    k++;
    return (3600 / SQ(k + 1));
}

int main(void)
{
    int i, t, sum;
    sum = 0;
    for (i = 1; i <= 5; i++)
    {
        t = next();
        printf("%5d", t);
/**********found**********/
        sum = sum + next();
    }
    printf("\nsum = %d\n", sum);
    return 0;
}
