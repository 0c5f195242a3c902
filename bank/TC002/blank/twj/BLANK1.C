#include <stdio.h>
#define N 9

/* 交换指针x和y所指的两个整数 */
void swap(int *x, int *y)
{
    int t;
/**********found**********/
    t = ___1___;
    *x = *y;
    *y = t;
}

/* 用首尾两个指针把a中的n个元素逆序存放 */
void reverse(int *a, int n)
{
    int *p, *q;
    p = a;
/**********found**********/
    q = ___2___;
    while (p < q)
    {
/**********found**********/
        swap(___3___);
        p++;
        q--;
    }
}

void show(int *a, int n)
{
    int *p;
    for (p = a; p < a + n; p++)
        printf("%4d", *p);
    printf("\n");
}

int main(void)
{
    int a[N] = {5, 12, 8, 31, 7, 20, 16, 3, 44};
    printf("Original:");
    show(a, N);
    reverse(a, N);
    printf("Reversed:");
    show(a, N);
    return 0;
}
