#include <stdio.h>

/* 计算 s = 1 + 1/(1+2) + 1/(1+2+3) + ... + 1/(1+2+...+n) */
double fun(int n)
{
    int i, t;
    double s;
    t = 0;
    s = 0;
/**********found**********/
    for (i = 1; i <= n; i++)
    {
/**********found**********/
        t = t + i;
/**********found**********/
        s = s + 1.0 / t;
    }
    return s;
}

int main(void)
{
    int n = 5;
    printf("n = %d, s = %f\n", n, fun(n));
    return 0;
}
