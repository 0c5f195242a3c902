#include <stdio.h>

/* 用递归方法求斐波那契数列的第n项 */
long fib(int n)
{
/**********found**********/
    if (n < 2)
        return 1;
    else
/**********found**********/
        return fib(n - 1) * fib(n - 2);
}

int main(void)
{
    int i;
    for (i = 1; i <= 25; i++)
    {
/**********found**********/
        printf("%8d", fib(i));
        if (i % 5 == 0)
            printf("\n");
    }
    return 0;
}
