#include <stdio.h>
#define M 10

void NONO(void);

int fun(int m, int n, int a[])
{
    int i, j, s, k = 0;
    for (i = m; i <= n; i++)
    {
        s = 0;
        for (j = 1; j <= i; j++)
            if (i % j == 0)
                s += j;
        if (s == i)
            a[k++] = i;
    }
    return k;
}

int main(void)
{
    int a[M] = {0}, i, k;
    k = fun(1, 1000, a);
    printf("Perfect numbers in 1-1000:");
    for (i = 0; i < k && i < M; i++)
        printf(" %d", a[i]);
    printf("\n");
    NONO();
    return 0;
}

/* 本函数从IN.DAT中读入若干对m、n，调用fun后把结果写入OUT.DAT，请勿改动 */
void NONO(void)
{
    FILE *in, *out;
    int a[M], m, n, k, i;
    in = fopen("IN.DAT", "r");
    if (in == NULL)
    {
        printf("Cannot open IN.DAT\n");
        return;
    }
    out = fopen("OUT.DAT", "w");
    if (out == NULL)
    {
        printf("Cannot create OUT.DAT\n");
        fclose(in);
        return;
    }
    while (fscanf(in, "%d%d", &m, &n) == 2)
    {
        for (i = 0; i < M; i++)
            a[i] = 0;
        k = fun(m, n, a);
        if (k < 0 || k > M)
            k = 0;
        fprintf(out, "%d-%d:%d:", m, n, k);
        for (i = 0; i < k; i++)
            fprintf(out, "%d,", a[i]);
        fprintf(out, "\n");
    }
    fclose(in);
    fclose(out);
}
