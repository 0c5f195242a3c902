#include <stdio.h>
#define N 12

/* 在升序数组a的a[low]～a[high]中用递归的折半查找法查找x */
int fun(int a[], int low, int high, int x)
{
    int mid;
/**********found**********/
    if (___1___)
        return -1;
    mid = (low + high) / 2;
    if (a[mid] == x)
        return mid;
    if (x < a[mid])
/**********found**********/
        return ___2___;
/**********found**********/
    return ___3___;
}

int main(void)
{
    int a[N] = {3, 8, 12, 17, 25, 31, 36, 44, 50, 58, 63, 71};
    int x[4] = {44, 3, 71, 40};
    int i, k;
    for (i = 0; i < 4; i++)
    {
        k = fun(a, 0, N - 1, x[i]);
        if (k >= 0)
            printf("%d is a[%d]\n", x[i], k);
        else
            printf("%d is not in the array\n", x[i]);
    }
    return 0;
}
