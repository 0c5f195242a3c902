#include <stdio.h>

/* 把1～n的平方写入文本文件fname，再从该文件读回全部数据并求和 */
long fun(char *fname, int n)
{
    FILE *fp;
    int i, x;
    long sum = 0;
/**********found**********/
    fp = fopen(fname, "w");
    if (fp == NULL)
        return -1;
    for (i = 1; i <= n; i++)
/**********found**********/
        fprintf(fp, "%d\n", i * i);
    fclose(fp);
    if ((fp = fopen(fname, "r")) == NULL)
        return -1;
/**********found**********/
    while (fscanf(fp, "%d", &x) == 1)
        sum += x;
    fclose(fp);
    return sum;
}

int main(void)
{
    long s;
    s = fun("SQUARE.TXT", 10);
    if (s < 0)
        printf("File error!\n");
    else
        printf("sum = %ld\n", s);
    return 0;
}
