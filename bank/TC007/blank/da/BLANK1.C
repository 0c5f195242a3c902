#include <stdio.h>
#include <string.h>
#define N 6

/* 用选择法把p所指的n个字符串按字典顺序从小到大排列，只交换指针，不移动字符串 */
void fun(char *p[], int n)
{
    int i, j, k;
    char *t;
    for (i = 0; i < n - 1; i++)
    {
        k = i;
        for (j = i + 1; j < n; j++)
/**********found**********/
            if (strcmp(p[j], p[k]) < 0)
                k = j;
        if (k != i)
        {
/**********found**********/
            t = p[i];
            p[i] = p[k];
/**********found**********/
            p[k] = t;
        }
    }
}

int main(void)
{
    char *name[N] = {"Pascal", "Basic", "Turbo C", "Fortran", "Cobol", "Ada"};
    int i;
    printf("Before:");
    for (i = 0; i < N; i++)
        printf(" %-8s", name[i]);
    printf("\n");
    fun(name, N);
    printf("After :");
    for (i = 0; i < N; i++)
        printf(" %-8s", name[i]);
    printf("\n");
    return 0;
}
