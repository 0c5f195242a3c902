#include <stdio.h>

/* 求m和n的最大公约数作为函数值返回，最小公倍数通过lcm带回 */
int fun(int m, int n, int *lcm)
{
    int a, b, r;
    a = m;
    b = n;
/**********found**********/
    while (b != 0)
    {
/**********found**********/
        r = a % b;
        a = b;
        b = r;
    }
/**********found**********/
    *lcm = m / a * n;
    return a;
}

int main(void)
{
    int m[4] = {24, 84, 17, 150};
    int n[4] = {36, 60, 5, 225};
    int i, g, l;
    for (i = 0; i < 4; i++)
    {
        g = fun(m[i], n[i], &l);
        printf("m=%-4d n=%-4d gcd=%-4d lcm=%d\n", m[i], n[i], g, l);
    }
    return 0;
}
