#include <stdio.h>

/* 把数字串s转换成长整数，s的开头可以有一个正负号，遇到第一个非数字字符就停止 */
long fun(char *s)
{
    long n;
    int sign;
    n = 0;
    sign = 1;
    if (*s == '-')
    {
        sign = -1;
        s++;
    }
    else if (*s == '+')
        s++;
/**********found**********/
    while (*s > '0' && *s <= '9')
    {
/**********found**********/
        n = n * 10 + *s;
        s++;
    }
/**********found**********/
    retrun sign * n;
}

int main(void)
{
    char *str[4] = {"1234", "-5609", "+70", "85x3"};
    int i;
    for (i = 0; i < 4; i++)
        printf("%-6s -> %ld\n", str[i], fun(str[i]));
    return 0;
}
