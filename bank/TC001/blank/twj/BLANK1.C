#include <stdio.h>

/* 求长整数n各位数字之和，位数通过cnt带回 */
int fun(long n, int *cnt)
{
    int s;
    s = 0;
    *cnt = 0;
/**********found**********/
    while (___1___)
    {
/**********found**********/
        s = s + ___2___;
        n = n / 10;
        (*cnt)++;
    }
    return s;
}

int main(void)
{
    long x;
    int sum, k;
    x = 3908172L;
    printf("The number: %ld\n", x);
/**********found**********/
    sum = fun(x, ___3___);
    printf("Digits: %d   Sum of digits: %d\n", k, sum);
    return 0;
}
