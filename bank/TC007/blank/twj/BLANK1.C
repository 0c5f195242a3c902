#include <stdio.h>
#define N 10

/* 用选择法把数组a中的n个整数按从大到小的顺序排列 */
void fun(int a[], int n)
{
    int i, j, k, t;
    for (i = 0; i < n - 1; i++)
    {
/**********found**********/
        k = ___1___;
        for (j = i + 1; j < n; j++)
/**********found**********/
            if (___2___)
                k = j;
        if (k != i)
        {
            t = a[i];
/**********found**********/
            a[i] = ___3___;
            a[k] = t;
        }
    }
}

int main(void)
{
    int a[N] = {23, 7, 56, 41, 9, 88, 15, 62, 34, 70};
    int i;
    printf("Before:");
    for (i = 0; i < N; i++)
        printf("%4d", a[i]);
    printf("\n");
    fun(a, N);
    printf("After :");
    for (i = 0; i < N; i++)
        printf("%4d", a[i]);
    printf("\n");
    return 0;
}
