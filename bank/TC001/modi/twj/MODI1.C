#include <stdio.h>
#define N 10

/* 用冒泡法把a中的n个整数按从大到小的顺序排列 */
void fun(int a[], int n)
{
    int i, j, t;
    for (i = 0; i < n - 1; i++)
/**********found**********/
        for (j = 1; j < n - 1 - i; j++)
/**********found**********/
            if (a[j] > a[j + 1])
            {
                t = a[j];
                a[j] = a[j + 1];
/**********found**********/
                t = a[j + 1];
            }
}

void show(int a[], int n)
{
    int i;
    for (i = 0; i < n; i++)
        printf("%4d", a[i]);
    printf("\n");
}

int main(void)
{
    int a[N] = {27, 3, 81, 45, 9, 66, 12, 58, 30, 74};
    printf("Before:");
    show(a, N);
    fun(a, N);
    printf("After: ");
    show(a, N);
    return 0;
}
