#include <stdio.h>

/* 把无符号整数x的16位二进制形式存入s，函数返回其中1的个数 */
/**********found**********/
int fun(unsigned int x, char *s)
{
    int i, n;
    n = 0;
    for (i = 15; i >= 0; i--)
    {
/**********found**********/
        if (x & 1)
            n++;
        s[i] = (char)('0' + (x & 1));
/**********found**********/
        x = x >> 1;
    }
    s[16] = '\0';
    return n;
}

int main(void)
{
    unsigned int x[4] = {5, 255, 4096, 65535u};
    char s[17];
    int i, n;
    for (i = 0; i < 4; i++)
    {
        n = fun(x[i], s);
        printf("%5u  %s  %d\n", x[i], s, n);
    }
    return 0;
}
