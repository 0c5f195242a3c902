#include <stdio.h>
#define M 50

void NONO(void);

void fun(int a[], int *n)
{
    int i, k;
    k = 1;
    for (i = 1; i < *n; i++)
        if (a[i] != a[i - 1])
            a[k++] = a[i];
    *n = k;
}

int main(void)
{
    int a[M] = {3, 8, 3, 5, 8, 8, 1, 5, 9, 3};
    int n, i;
    n = 10;
    fun(a, &n);
    printf("After deleting: ");
    for (i = 0; i < n; i++)
        printf("%d ", a[i]);
    printf("\nn=%d\n", n);
    NONO();
    return 0;
}

void NONO(void)
{
    /* 本函数从IN.DAT读入若干组数据，调用fun后把结果写入OUT.DAT */
    FILE *rf, *wf;
    int a[M], n, i, t;
    rf = fopen("IN.DAT", "r");
    wf = fopen("OUT.DAT", "w");
    if (rf == NULL || wf == NULL)
    {
        printf("Cannot open IN.DAT or OUT.DAT\n");
        return;
    }
    for (t = 1; t <= 4; t++)
    {
        if (fscanf(rf, "%d", &n) != 1 || n < 1 || n > M)
            break;
        for (i = 0; i < n; i++)
            fscanf(rf, "%d", &a[i]);
        fun(a, &n);
        fprintf(wf, "#%d:n=%d:", t, n);
        for (i = 0; i < n; i++)
            fprintf(wf, "%d,", a[i]);
        fprintf(wf, ";\n");
    }
    fclose(rf);
    fclose(wf);
}
