#include <stdio.h>

/* 把非负整数n转换为base进制（2≤base≤16）的数字串，存入s */
void fun(int n, int base, char s[])
{
    char digits[] = "0123456789ABCDEF";
    char t[20];
    int i = 0, j;
    do
    {
/**********found**********/
        t[i++] = digits[n % base];
        n = n / base;
/**********found**********/
    } while (n > 0);
    for (j = 0; j < i; j++)
/**********found**********/
        s[j] = t[i - 1 - j];
    s[i] = '\0';
}

int main(void)
{
    int num[4] = {0, 255, 1000, 32767};
    int base[4] = {2, 16, 8, 2};
    char s[20];
    int k;
    for (k = 0; k < 4; k++)
    {
        fun(num[k], base[k], s);
        printf("%d(10) = %s(%d)\n", num[k], s, base[k]);
    }
    return 0;
}
